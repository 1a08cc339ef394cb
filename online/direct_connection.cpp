// Nothing is connected until the battle-test screen opens a connection.
#include "online/direct_connection.h"

void ResetDirectConnection() {}
void ShutdownDirectConnection() {}
