// tessal-register PROGID SERVER
// tessal-register --remove PROGID SERVER
// Registers SERVER (an absolute path to an executable) as the automation
// server of PROGID in the classes root of the registry store, the way
// CreateObject looks it up; with --remove, takes the registration back when
// it names SERVER (and leaves any other alone). Other keys of the store are
// kept. Prints what it did; exits with 0 on success, 1 when the store cannot
// be written, 2 on wrong arguments.

#include "platform/Registry.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const bool remove = argc == 4 && std::strcmp(argv[1], "--remove") == 0;
    if (argc != 3 && !remove) {
        std::fprintf(stderr, "usage: tessal-register [--remove] PROGID SERVER\n");
        return 2;
    }
    if (remove)
        ++argv; // the rest reads as a registration

    const QString progId = QString::fromLocal8Bit(argv[1]);
    const QString server = QString::fromLocal8Bit(argv[2]);
    const QFileInfo info(server);
    if (progId.isEmpty() || progId.contains(QLatin1Char('\\')) || !info.isAbsolute()) {
        std::fprintf(stderr, "tessal-register: PROGID must be a plain name and SERVER an absolute path\n");
        return 2;
    }
    const QString key = progId + QStringLiteral("\\LocalServer");
    auto current = platform::registry().read(platform::RegRoot::ClassesRoot, key, QString());
    const bool registered = current && current->type == platform::RegType::Text && current->text == server;
    if (remove) {
        if (!registered) {
            std::printf("%s is not registered to %s; left as it is\n", argv[1], argv[2]);
            return 0;
        }
        if (!platform::registry().remove(platform::RegRoot::ClassesRoot, key, QString())) {
            std::fprintf(stderr, "tessal-register: cannot write the classes root of the registry\n");
            return 1;
        }
        std::printf("removed the registration of %s to %s\n", argv[1], argv[2]);
        return 0;
    }
    if (registered) {
        std::printf("%s is already registered to %s\n", argv[1], argv[2]);
        return 0;
    }
    if (!platform::registry().write(platform::RegRoot::ClassesRoot, key, QString(),
                                    platform::RegValue::fromText(server))) {
        std::fprintf(stderr, "tessal-register: cannot write the classes root of the registry\n");
        return 1;
    }
    std::printf("registered %s to %s\n", argv[1], argv[2]);
    return 0;
}
