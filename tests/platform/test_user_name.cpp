// The provider's name of a new plug-in: the user database first, the
// environment only where it says nothing.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/text.h"
#include "platform/user_name.h"

namespace kestrel {
namespace {

struct NameCase {
  const char* login;
  const char* user;
  const char* logname;
  std::optional<std::u16string> expected;
};

class ChooseUserNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ChooseUserNameTest, TakesTheFirstNameGiven) {
  const NameCase& c = GetParam();
  EXPECT_EQ(ChooseUserName(c.login, c.user, c.logname), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ChooseUserNameTest,
    ::testing::Values(NameCase{"ann", "bob", "cy", u"ann"},  // the database wins over the environment
                      NameCase{nullptr, "bob", "cy", u"bob"}, NameCase{"", "", "cy", u"cy"},
                      NameCase{nullptr, nullptr, nullptr, std::nullopt}, NameCase{"", "", "", std::nullopt},
                      NameCase{"j\xc3\xb6rg", nullptr, nullptr, u"j\u00f6rg"}));

// A session without USER and LOGNAME (a service, a bare container) still gets
// the login name.
TEST(CurrentUserName, ComesFromTheUserDatabaseWithoutEnvironment) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_TRUE(entry && entry->pw_name && *entry->pw_name);
  const std::u16string login = FromUtf8(entry->pw_name);
  const char* user = std::getenv("USER");
  const char* logname = std::getenv("LOGNAME");
  const std::string saved_user = user ? user : "";
  const std::string saved_logname = logname ? logname : "";
  unsetenv("USER");
  unsetenv("LOGNAME");
  const std::optional<std::u16string> unset = CurrentUserName();
  setenv("USER", "someone-else", 1);
  const std::optional<std::u16string> other = CurrentUserName();
  if (user) setenv("USER", saved_user.c_str(), 1); else unsetenv("USER");
  if (logname) setenv("LOGNAME", saved_logname.c_str(), 1);
  EXPECT_EQ(unset, login);
  EXPECT_EQ(other, login);
}

}  // namespace
}  // namespace kestrel
