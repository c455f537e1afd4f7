#include "DefineUpdateContext.h"

#include "cDefine.h"

DefineUpdateContext::~DefineUpdateContext()
{
    for (QList<cDefine *> *list : {&genres, &sendungGenres, &laender, &sprachen, &typen, &formate})
        qDeleteAll(*list);
}
