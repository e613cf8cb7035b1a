#pragma once

// Where a hall listens for its table clients. Shared by the client and the hall program, so it
// needs Qt Core only.

#include <QString>

namespace qfpy::platform {

// The private folder of the hall sockets and the client's instance lock:
// $XDG_RUNTIME_DIR/qfpy-hall, or <temp>/qfpy-hall-<uid> when XDG_RUNTIME_DIR is unset or empty.
QString HallSocketFolder();

// First 32 lower-case hex digits of the SHA-256 of the UTF-8 title: any title fits the 108-byte
// socket path limit.
QString HallSocketName(const QString& title);

// HallSocketFolder()/<HallSocketName(title)>.sock
QString HallSocketPath(const QString& title);

// Makes `path` a private folder: creates it with mode 0700, or accepts an existing directory
// (not a symbolic link) owned by this user, narrowing its mode to 0700 when it is wider.
// False, with the reason in `error`, for anything else (someone else's folder, a file, ...).
bool EnsurePrivateFolder(const QString& path, QString* error = nullptr);

} // namespace qfpy::platform
