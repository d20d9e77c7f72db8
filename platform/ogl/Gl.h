#pragma once
// The one include for OpenGL entry points, loaded through GLEW.
#include <GL/glew.h>
