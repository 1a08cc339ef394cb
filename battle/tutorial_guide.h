// The tutorial guide of story battles: two lessons of pages beside the guide's portrait.
#pragma once

struct CTutorialGuide {
  int state;  // 0: not shown
  int lesson;
};

extern CTutorialGuide g_TutorialGuide;

void StartTutorialLesson(int lesson);
void UpdateTutorialGuide();
