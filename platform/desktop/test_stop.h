// Where a test stops the program to kill it at an exact moment of keeping a game: the
// program stops itself (SIGSTOP) at the named point, and the test then kills it. Only in a
// build with its tests (BUILD_TESTING, which defines KELMO_TEST_STOPS) and only when
// KELMO_TEST_STOP names the point ("batch" or "batch:2", the second time it is passed); a
// shipped build has nothing here.
//
// Points: "journal-temporary" (the journal's file made and held, not yet under its name),
// "journal" (the journal made, before its first batch), "batch" (a batch written),
// "temporary" (a whole file's bytes written to its temporary file, not yet on the
// disk nor renamed), "replay" (the replay kept, its journal not yet removed).
#pragma once

#if defined(KELMO_TEST_STOPS)
void TestStop_At(const char* point);
#else
inline void TestStop_At(const char*) {}
#endif
