#pragma once

// How much memory a call made the process hold at its peak: the peak of the resident memory,
// restarted at what the process holds just before the call (Linux). It says that a reader took
// no memory for what a file merely claims, however long a loaded machine takes to say so.

#include <fstream>
#include <sstream>
#include <string>

class NaPeakMemory {
public:
    // Restarts the process's peak at what it holds now; known() is false where the system
    // does not allow that (the growth then reads 0).
    NaPeakMemory() {
        std::ofstream refs("/proc/self/clear_refs");
        refs << "5";
        refs.flush();
        m_known = bool(refs);
        m_start = statusKiB("VmRSS:");
    }
    bool known() const { return m_known; }
    // KiB the peak rose above what the process held at the start.
    long long growthKiB() const { return m_known ? statusKiB("VmHWM:") - m_start : 0; }

private:
    static long long statusKiB(const char* field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0) {
                std::istringstream in(line.substr(std::string(field).size()));
                long long kib = 0;
                in >> kib;
                return kib;
            }
        return 0;
    }

    bool m_known = false;
    long long m_start = 0;
};
