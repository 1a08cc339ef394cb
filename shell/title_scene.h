// The title screen (scene 2).
#pragma once

void TitleScene();
