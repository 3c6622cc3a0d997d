#pragma once
// The folder model: scanning the browsed folder and navigating with clicks on rows and thumbnails.

int ScanFolder();
void HandleClick();
void ShowSelectedPicture();
void GoUp();
void EnterFolder(int entry);
void PickFolder();
