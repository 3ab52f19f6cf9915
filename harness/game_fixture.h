// Helpers that set up the game's whole state for a headless run.
#pragma once

#include "model/blocks_game.h"
#include "model/grids.h"

// Everything the process holds, back to zero as at start-up, and the scripted kit reset.
void ZeroProcessState();

// Fills Field from rows of text, bottom rows last: '.' empty, '1'..'9' a code. Each row
// names columns 0 to 11; the last given row lands on row 20 (or `bottomRow`).
void Field_FromText(const char* const* rows, int count, int bottomRow = 20);
// Field row r as 12 digits.
const char* Field_RowText(int row);
