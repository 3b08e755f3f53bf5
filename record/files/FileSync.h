#pragma once

#include <QString>

class QFileDevice;

// Durability of written files: the small platform layer behind the growing record files
// and the session journal.

// Makes the data written to the open file durable (fdatasync on POSIX, FlushFileBuffers
// on Windows). A device or pipe, which has nothing to sync, counts as synced. On failure
// the system's text of the cause goes to error.
bool syncFileData(QFileDevice& file, QString* error);

// Makes the entries of a folder durable, so that a file just created in it survives a
// power cut (POSIX; nothing to do on Windows).
void syncDirectory(const QString& path);
