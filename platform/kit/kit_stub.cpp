#include "platform/kit/kit.h"
