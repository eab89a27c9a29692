// TAP: the tape drive. Stand-in until the tape work lands: no tape, and a
// rewind that has nothing to rewind.
#pragma once

class MEM;

class TAP {
public:
    MEM *mem = nullptr;
    void rewind() {}
};
