#pragma once
// How the allocator treats the large buffers that frames go through. These are called first thing
// on the main thread, before any other thread is started: the huge pages, then one of the others.

namespace Kelpin::Host {

/// Starts the program again, once, with the C library asking for transparent huge pages for what
/// it allocates, the software renderer's textures among them: on 4 KiB pages each row of a frame
/// that a tile reads is another TLB miss. The library reads that choice only at start-up. Does
/// nothing when its tunables are set already, the user's own or those of the first start, or when
/// the program cannot be started again.
void StartWithHugePages(char** argv);

/// Makes freed frame-sized buffers stay with the process for the next frame, rather than going
/// back to the system and coming back as fresh pages to be cleared on every frame.
void KeepFrameBuffers();

/// Makes every block of a megabyte or more a mapping of its own that goes back to the system when
/// it is freed, so that the resident size shows what is in use rather than what the allocator
/// keeps: for measuring memory, at the cost of fresh pages for each new buffer.
void MapLargeBlocks();

}  // namespace Kelpin::Host
