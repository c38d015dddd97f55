#include "data/core/reportrights.h"

#include "data/records/user.h"

namespace Data {

bool reportAllowed(int rightR, int rightD, int level)
{
    constexpr int receptionManager = User::ReceptionLevel | User::ManagerLevel;
    constexpr int billingReceptionist = User::ReceptionLevel | User::BillsLevel;
    constexpr int doctorManager = User::DoctorLevel | User::ManagerLevel;
    return rightR == 0 || (level & User::AdministratorLevel) || rightD == 0 || rightR == level || rightD == level
        || ((level == receptionManager || level == billingReceptionist) && rightR == User::ReceptionLevel)
        || (level == receptionManager && rightR == billingReceptionist)
        || (level == doctorManager && rightD == User::DoctorLevel);
}

} // namespace Data
