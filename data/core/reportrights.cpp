#include "data/core/reportrights.h"

namespace Data {

bool reportAllowed(int rightR, int rightD, int level)
{
    return rightR == 0 || (level & 0x40) || rightD == 0 || rightR == level || rightD == level
        || ((level == 5 || level == 9) && rightR == 1) || (level == 5 && rightR == 9) || (level == 6 && rightD == 2);
}

} // namespace Data
