// The temporary files orbwick-render is writing, kept where a signal handler can find them: a
// signal that ends the tool removes every one before the tool dies, so that nothing stays under
// a hidden name. A name is published before its file is made and withdrawn after the file is
// renamed or removed, so the handler may only find names whose file is gone, never a file whose
// name it cannot see; it reads each name under a generation stamp, whichever thread it runs on.
#pragma once

// Publishes path as a temporary file; the slot, or -1 when every slot is taken.
int publishTemporary(const char* path);
// The temporary of slot is no longer there (renamed or removed).
void withdrawTemporary(int slot);
// Removes every published temporary. Safe in a signal handler.
void removeTemporaries();
