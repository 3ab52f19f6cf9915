// Scene-level state: one of each for the whole run, zero at start-up.
#pragma once

enum : int { Scene_Title = 0, Scene_Game = 1, Scene_Result = 2 };

extern int Scene;               // moves only title -> game -> result
extern int FinalScore;          // the score when the game scene was left
extern bool Flag_GameOverShown; // the game is over and its overlay shows; never cleared
extern bool Flag_AssetError;    // an essential image is missing; the title cannot be left
extern bool DebugMode;          // the build's debug switch
extern int Color_White;
extern int Color_Title;

// Every variable above back to its value at start-up.
void SceneState_Reset();
