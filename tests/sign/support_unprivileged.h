#pragma once
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

// Runs the scope as the unprivileged user "nobody" when the tests run as root, who ignores
// file modes. Only the effective ids change, so the scope's end can return to root.
class Unprivileged {
public:
    static constexpr uid_t User = 65534;
    static constexpr gid_t Group = 65534;

    Unprivileged()
    {
        if (::geteuid() != 0)
            return;
        active_ = ::setegid(Group) == 0 && ::seteuid(User) == 0;
        EXPECT_TRUE(active_) << "cannot switch to an unprivileged user";
    }
    ~Unprivileged()
    {
        if (active_) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    // Hands a folder made by root to the unprivileged user, so the scope can work in it.
    static void Own(const QString& folder)
    {
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), User, Group), 0);
        }
    }

private:
    bool active_ = false;
};
