// qvs.js - start script of qvs.exe, the server front end: this release has
// no server, so it only says what it is.
print("QV server front end: this release has no server.");
