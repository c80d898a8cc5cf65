#pragma once

// Keeps memory the program freed for its next use instead of handing it back at once.
// Lists of a large book are built, dropped and built again (another account, another
// view); returning their memory each time makes the next fill fault it in again page by
// page, which costs more than the fill itself. Call once, before the first large list.
void KeepFreedMemoryForReuse();
