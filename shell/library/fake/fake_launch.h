#pragma once
// The native test double of program start and window placement: it records what the shell asked for,
// and the tests choose whether a window with the wanted title exists.
#include <string>
#include <vector>

struct FakeLaunch {
  struct Run {
    std::string program;
    std::string parameters;
    std::string currentFolder;   // the fake file system's current folder at the moment of the start
  };
  struct Placement {
    std::string title;
    int left, top, width, height;
  };
  std::vector<Run> runs;               // every RunProgram, in order
  std::vector<Placement> placements;   // every PlaceWindowByTitle that found its window
  int placementLookups = 0;            // every PlaceWindowByTitle, found or not
  bool windowExists = true;            // whether PlaceWindowByTitle finds a window with the title
  int runResult = 1;                   // what RunProgram reports (ShellExecuteExA's BOOL)
};

extern FakeLaunch FakeLauncher;
void ResetFakeLaunch();
