// The emulated parallel drive on $FEF0-$FEF2, whose disk is the drive
// directory (archdep.h).
//
// MEM sends every processor write of $FE00-$FEFF to WriteParallelIEC and
// every read to ReadParallelIEC; the drive is a state machine fed one byte
// at a time through the data port $FEF0 and answers at once, so the
// firmware never has to wait for it. The protocol the firmware speaks is
// written out at the top of diskio.cpp.
#pragma once

#include "machine/types.h"

constexpr int IEC_INPUT_SIZE = 256;
constexpr int IEC_OUTPUT_SIZE = 65536;
// Raw save name bytes kept: 16 characters of a firmware name plus a "0:".
constexpr int IEC_SAVENAME_SIZE = 18;

// Status port values.
constexpr u8 IEC_OK = 0;
constexpr u8 IEC_NOT_FOUND = 2;  // load: no such file or name refused; save: not written
constexpr u8 IEC_LAST_BYTE = 3;  // the byte just read was the last one (or past the end)

u8 ReadParallelIEC(u32 addr);
// 0 while the true drive is device 8: the port then answers nothing.
extern u8 IEC_PortOn;
void WriteParallelIEC(u32 addr, u8 value);

// Executes the command buffer: a load or the "$" listing. Called at the
// UNLISTEN that ends a command.
void InterpretInputBuffer_PCDir();

// Puts the drive back to its power-on state. A save in progress is
// abandoned: its temporary file is removed and the old file stays.
void IEC_Reset();

class StateOut;
class StateIn;

// The drive for a machine state (machine/state.h): ports, phase, buffers,
// the status line, the drive directory (on record; restore keeps the one in
// use), and a save in progress with the bytes it has written so far (restore writes them to a new temporary
// file; if that cannot be made, the save reports WRITE ERROR at its CLOSE
// rather than the state being refused). Restore refuses (in.ok() false)
// positions outside the buffers.
void IEC_SaveState(StateOut &out);
void IEC_RestoreState(StateIn &in);

// The drive's state, readable by tests.
extern u8 IEC_Data;
extern u8 IEC_Status;
extern u8 IEC_Handshake;
extern u8 IEC_DriveStatus;
extern i32 IEC_InputBufferPointer;
extern i32 IEC_OutputBufferPointer;
extern i32 IEC_OutputBufferLength;
extern u8 IEC_OutputBuffer[IEC_OUTPUT_SIZE];
