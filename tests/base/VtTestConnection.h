#pragma once

// A fresh test database reached through the library's connection class (not yet open), with
// the messages in English.

#include "TestDatabase.h"
#include "VtDBXpress.h"
#include "VtMultiLanguage.h"

#include <gtest/gtest.h>

namespace corvix::test {

class VtConnectionTest : public ::testing::Test {
protected:
    VtConnectionTest()
    {
        connection_.SetDriverName(QStringLiteral("Interbase"));
        connection_.Params().Assign(&db_.Connection().Params());
    }

    TVtSQLConnection* Connection() { return &connection_; }

    Override<TAppLanguage> language_{GetCurrentLanguage, SetCurrentLanguage, mlEnglish};
    TestDatabase db_;
    TVtSQLConnection connection_;
};

}  // namespace corvix::test
