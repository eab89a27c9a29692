// TAP: the tape drive. Stand-in until the tape work lands: it remembers the
// name it was given and holds no image; a rewind has nothing to rewind.
#pragma once

class MEM;

class TAP {
public:
    MEM *mem = nullptr;
    char tapefilename[256] = {0};  // filled in by the loader before attach_tap
    int attach_tap() { return 0; }
    void detach_tap() {}
    void rewind() {}
};
