// The story's dispatcher: starts the front action of the queue by its type (a conversation, the
// map, the shop, mixing, a battle's encounter, the credits) and the next episode's first stage.
#pragma once

// Starts the front action by its type; nothing when the queue is empty.
void StartStoryAction();
// Erases the front action and starts the next; false when the queue was or has become empty.
bool PopStoryAction();
// The episode jump at an empty queue (3->4, 6->7, 9->10, 12->13, 15->16, 17->21); false for
// every other stage.
bool AdvanceEpisodeStage();
