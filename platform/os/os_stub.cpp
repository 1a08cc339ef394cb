#include "platform/os/os.h"
