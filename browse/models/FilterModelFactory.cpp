#include "browse/models/FilterModelFactory.h"

#include "browse/models/ChannelLastHeardFilterModel.h"

#include <QHash>

namespace
{

// The program's own models; each is made once per run, without parent.
QHash<int, FilterModelFactory::Maker> programMakers()
{
    return {
        {FilterManager::LastHeardChannelGroup,
            [] { return new ChannelLastHeardFilterModel(nullptr); }},
    };
}

QHash<int, FilterModelFactory::Maker> &replacedMakers()
{
    static QHash<int, FilterModelFactory::Maker> makers;
    return makers;
}

} // namespace

AbstractFilterModel *FilterModelFactory::create(FilterManager::Group group)
{
    const auto replaced = replacedMakers().constFind(group);
    if (replaced != replacedMakers().constEnd())
        return (*replaced)();
    static const QHash<int, Maker> makers = programMakers();
    const auto own = makers.constFind(group);
    return own != makers.constEnd() ? (*own)() : nullptr;
}

void FilterModelFactory::setMaker(FilterManager::Group group, Maker maker)
{
    if (maker)
        replacedMakers().insert(group, std::move(maker));
    else
        replacedMakers().remove(group);
}
