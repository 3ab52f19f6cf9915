#include "main/scene_state.h"

int Scene;
int FinalScore;
bool Flag_GameOverShown;
bool Flag_AssetError;
bool DebugMode = KELMO_DEBUG_MODE != 0;
int Color_White;
int Color_Title;
