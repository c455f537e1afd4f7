#pragma once

#include "browse/models/FilterManager.h"

#include <functional>

class AbstractFilterModel;

// Makes the filter model of a list group: one entry per group, in FilterModelFactory.cpp. A group
// gets its model by adding its line there. Tests may put a maker of their own in place.
//
// Thread: GUI thread only.
class FilterModelFactory
{
public:
    using Maker = std::function<AbstractFilterModel *()>;

    // A new model of `group` without parent, or null when the group has none (yet).
    static AbstractFilterModel *create(FilterManager::Group group);
    // Replaces the maker of `group`; an empty function restores the program's own.
    static void setMaker(FilterManager::Group group, Maker maker);
};
