// Board record: square and piece tables, reset, copy and the rebuild of derived fields.
#include "board/board.h"
