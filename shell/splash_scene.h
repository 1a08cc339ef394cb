// The splash screen (scene 1).
#pragma once

void SplashScene();
