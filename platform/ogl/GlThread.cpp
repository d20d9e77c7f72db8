/*
 * Runs a stored function on a pthread with its own stack size and joins it once at the latest on
 * destruction. The thread works through a pointer to the object, which therefore has to stay in
 * place until the join.
 */
#include "ogl/GlThread.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace Kelpin::Ogl {

GlThread::GlThread(std::function<void()> body) : body_(std::move(body)) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, kStackBytes);
    if (error == 0) {
        error = pthread_create(&thread_, &attributes, &GlThread::Run, this);
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        throw std::runtime_error(std::string("No thread for GL work: ") + std::strerror(error));
    }
    // Set only after a successful start, so Join never touches an unset handle.
    joinable_ = true;
}

GlThread::~GlThread() {
    Join();
}

void GlThread::Join() {
    if (joinable_) {
        pthread_join(thread_, nullptr);
        joinable_ = false;
    }
}

void* GlThread::Run(void* self) {
    static_cast<GlThread*>(self)->body_();
    return nullptr;
}

}  // namespace Kelpin::Ogl
