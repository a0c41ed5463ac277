#include "client/presentation/PlayerManager.h"
