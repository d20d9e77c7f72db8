#pragma once
// How the allocator treats the large buffers that frames go through: one of these is called once,
// first thing, on the main thread.

namespace Kelpin::Host {

/// Makes freed frame-sized buffers stay with the process for the next frame, rather than going
/// back to the system and coming back as fresh pages to be cleared on every frame.
void KeepFrameBuffers();

/// Makes every block of a megabyte or more a mapping of its own that goes back to the system when
/// it is freed, so that the resident size shows what is in use rather than what the allocator
/// keeps: for measuring memory, at the cost of fresh pages for each new buffer.
void MapLargeBlocks();

}  // namespace Kelpin::Host
