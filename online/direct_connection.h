// The direct-connection state of the battle-test screen.
#pragma once

void ResetDirectConnection();
void ShutdownDirectConnection();
