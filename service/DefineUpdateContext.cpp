/*
 * Frees the cDefine records of the six lists; the strings go by themselves.
 */
#include "DefineUpdateContext.h"

#include "store/cDefine.h"

DefineUpdateContext::~DefineUpdateContext()
{
    for (QList<cDefine *> *list : {&genres, &sendungGenres, &laender, &sprachen, &typen, &formate})
        qDeleteAll(*list);
}
