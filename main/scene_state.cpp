/*
 * Defines the scene-level variables and a reset that has to repeat each initial value, including
 * the build-dependent DebugMode.
 */
#include "main/scene_state.h"

int Scene;
int FinalScore;
bool Flag_GameOverShown;
bool Flag_AssetError;
bool DebugMode = KELMO_DEBUG_MODE != 0;
int Color_White;
int Color_Title;

void SceneState_Reset()
{
    Scene = 0;
    FinalScore = 0;
    Flag_GameOverShown = false;
    Flag_AssetError = false;
    DebugMode = KELMO_DEBUG_MODE != 0;
    Color_White = 0;
    Color_Title = 0;
}
