#pragma once

// Who may run a report slot of the firm: the reports widget lists the slots by it and the
// practice server checks a run against it.

namespace Data {

// A slot's reception-side level `rightR` and doctor-side level `rightD` (0: no restriction)
// against a user's `level`: a slot is restricted only when both are set; the administrator
// runs every one, a reception manager (5) also those of levels 1 and 9, a billing receptionist
// (9) those of level 1, a doctor manager (6) those of doctor level 2.
bool reportAllowed(int rightR, int rightD, int level);

} // namespace Data
