#pragma once
// A file-size limit ("ulimit -f") must not kill the program in the middle of a write: by default the
// system sends SIGXFSZ, which ends the process, so a download that has succeeded would never say so and a
// database could be left with its journal. With the signal ignored the write fails with EFBIG instead, and
// every writer handles that as it handles a full disk: a message, the old file kept.
void ignoreFileSizeLimitSignal();
