#pragma once
// Drops root's right to write anywhere for its lifetime, so that file modes count as for any user.
#include <gtest/gtest.h>

#include <unistd.h>

class TAsOrdinaryUser {
public:
    TAsOrdinaryUser()
    {
        if (geteuid() == 0) {
            EXPECT_EQ(setegid(65534), 0);
            EXPECT_EQ(seteuid(65534), 0);
            Dropped = true;
        }
    }
    ~TAsOrdinaryUser()
    {
        if (Dropped) {
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }

private:
    bool Dropped = false;
};
