// The security group of the advanced settings on the offscreen platform.
#include "mavo3/app/security_settings_group.h"

#include <gtest/gtest.h>

#include "platform/testing/server_fixture.h"
#include "tests/support/gui_support.h"

namespace mavo {
namespace {

TEST(SecuritySettingsGroupTest, PickingAModeFillsItsPortAndStoreKeepsTheChoice) {
    // Qt needs its application object before the first widget is made.
    testing::App();
    testing::TempDir dir;
    Profile p(dir.File("MAVO3.INI"));
    SettingsStore s(p);
    s.LoadSettings();
    SecuritySettingsGroup group;
    group.Load(s);
    EXPECT_EQ(group.Pop3Port()->value(), 110);
    EXPECT_EQ(group.SmtpPort()->value(), 25);
    EXPECT_FALSE(group.Pop3Security()->accessibleName().isEmpty());

    // Unchanged, nothing new is stored.
    group.Store(s);
    EXPECT_FALSE(s.Security().pop3Security);
    // The 110 shown above is a default: storing an untouched group must not turn it into a saved
    // port.
    EXPECT_FALSE(s.HasPort(ServicePort::Pop3));

    group.Pop3Security()->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // signal is sent by hand to set off the port change. Index 2 for POP3 moves the port from 110
    // to 995, and index 1 for SMTP from 25 to 587.
    emit group.Pop3Security()->activated(2);
    group.SmtpSecurity()->setCurrentIndex(1);
    emit group.SmtpSecurity()->activated(1);
    group.SmtpAuth()->setCurrentIndex(1);
    group.SmtpUser()->setText(QStringLiteral("sender"));
    EXPECT_EQ(group.Pop3Port()->value(), 995);
    EXPECT_EQ(group.SmtpPort()->value(), 587);
    group.Store(s);
    EXPECT_EQ(s.Security().Pop3(), 2);
    EXPECT_EQ(s.Security().Smtp(), 1);
    EXPECT_EQ(s.Security().Auth(), 1);
    EXPECT_EQ(s.Security().SmtpUser(), "sender");
    EXPECT_EQ(s.Port(ServicePort::Pop3), 995);
    EXPECT_EQ(s.Port(ServicePort::Smtp), 587);
}

}  // namespace
}  // namespace mavo
