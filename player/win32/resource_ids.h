#pragma once
// Resource and command identifiers shared by kelvo.rc and the code. (Plain defines: windres reads them.)
#define IDR_PLAYER_MENU 202
#define IDI_PLAYER_ICON 204   // deliberately not defined in kelvo.rc: the window shows the default icon
#define ID_PLAYER_EXIT 57665
#define ID_PLAYER_ABOUT 300
