// The login name, read from the user database by the process's user id.
#include "framework/util/login_name.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

std::string LoginName() {
    std::string name;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    if (name.size() > 20) name.resize(20);
    return name;
}
