// Temporary option reader (weak, so the option module's definition wins): every weight at 100 %.
#include "eval/option_stub.h"

__attribute__((weak)) int option_int(const char *) {
    return 100;
}
