#include "cconfig.h"

namespace {
CConfig *g_instance = nullptr;
bool g_writable = true;
}

CConfig *CConfig::instance()
{
    if (!g_instance)
        g_instance = new CConfig;
    return g_instance;
}

CConfig::CConfig() = default;

int CConfig::status() const { return m_status; }
quint64 CConfig::convergenceMethod() const { return 0; }
quint64 CConfig::varianceMethod() const { return 0; }
quint64 CConfig::useMedian() const { return 1; }
quint64 CConfig::offsetCount() const { return 3; }
quint64 CConfig::showInfo() const { return 1; }
SI_Error CConfig::writeDefaults() { return SI_OK; }
void CConfig::saveValues(qint32, qint32, qint32, qint32, qint32) {}
SI_Error CConfig::save() { return SI_OK; }
void CConfig::setWritable(bool writable) { g_writable = writable; }
void CConfig::resetInstance()
{
    delete g_instance;
    g_instance = nullptr;
}
