#pragma once

// Records as the program sends them, the seeds' common start: a sign-in and a patient.

#include "data/records/patient.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

inline Data::Request realLogin()
{
    Data::Request login(Data::UserLoginType);
    login.setParameter(QStringLiteral("user"), QStringLiteral("demo-mari"));
    login.setParameter(QStringLiteral("pass"), QVariant(QByteArray("0123456789abcdef0123456789abcdef")));
    login.setParameter(QStringLiteral("authType"), 1);
    return login;
}

inline Data::Patient realPatient()
{
    Data::Patient patient;
    patient.setCommonId(17);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setPatientCode("48001010005");
    return patient;
}
