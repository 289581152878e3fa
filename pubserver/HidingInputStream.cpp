#include "pubserver/HidingInputStream.h"

#include <cstring>

namespace pubserver {

bool HidingInputStream::hidden(const char *name)
{
    if (!name)
        return false;
    const char *slash = std::strrchr(name, '/');
    const char *last = slash ? slash + 1 : name;
    return name[0] == '\005' || last[0] == '\005';
}

bool HidingInputStream::existsSubStream(const char *name)
{
    return !hidden(name) && m_inner->existsSubStream(name);
}

librevenge::RVNGInputStream *HidingInputStream::getSubStreamByName(const char *name)
{
    return hidden(name) ? nullptr : m_inner->getSubStreamByName(name);
}

librevenge::RVNGInputStream *HidingInputStream::getSubStreamById(unsigned id)
{
    return hidden(m_inner->subStreamName(id)) ? nullptr : m_inner->getSubStreamById(id);
}

} // namespace pubserver
