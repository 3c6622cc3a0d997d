/*
 * Stands in for the platform's launcher: calls only add to one global record, which lasts until
 * ResetFakeLaunch.
 */
#include "shell/library/fake/fake_launch.h"

#include "shell/library/files_platform.h"
#include "shell/library/launch.h"

FakeLaunch FakeLauncher;

// Also restores the defaults: windowExists true, runResult 1.
void ResetFakeLaunch() { FakeLauncher = FakeLaunch(); }

// Copies the current folder now, since callers may change it afterwards; an unreadable one is
// recorded as empty.
int RunProgram(const char* program, const char* parameters) {
  char current[3000];
  if (GetCurrentFolder(current, sizeof current) <= 0) current[0] = 0;
  FakeLauncher.runs.push_back({program, parameters, current});
  return FakeLauncher.runResult;
}

int PlaceWindowByTitle(const char* title, int left, int top, int width, int height) {
  FakeLauncher.placementLookups++;
  if (!FakeLauncher.windowExists) return 0;
  FakeLauncher.placements.push_back({title, left, top, width, height});
  return 1;
}
