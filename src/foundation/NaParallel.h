#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/NaVectorState.h"

// The processors this process may run on (its affinity set where the system has one, else the
// processor count), at least 1: a process bound to fewer processors gains nothing from threads
// that only take turns with each other.
std::size_t NaUsableProcessors();

// Runs work() on the calling thread and on threads - 1 helper threads, and returns once all have
// ended. When the system refuses a helper thread, those already started and the calling thread
// share the work. work() must not throw.
template <typename Work>
void NaRunOnThreads(std::size_t threads, const Work& work) {
    std::vector<std::thread> helpers;
    if (threads > 1) {
        helpers.reserve(threads - 1);
        try {
            for (std::size_t t = 1; t < threads; ++t)
                helpers.emplace_back([&work] {
                    NaClearUpperVectorState();
                    work();
                });
        } catch (const std::system_error&) {
            // Out of threads: those already running and this one share the rest.
        }
    }
    NaClearUpperVectorState();
    work();
    for (std::thread& h : helpers) h.join();
}

// Runs body(i) for every i in [0, n) on the calling thread and, when there is enough work, on
// helper threads (up to maxThreads in all; 0 means NaUsableProcessors()): items are taken in runs
// of grain. The order of the calls is not defined; body must only touch what item i owns (or
// guard what it shares). An exception thrown by body is rethrown on the calling thread once every
// thread has ended (the first one caught; the remaining runs are skipped). When the system refuses
// a helper thread, the threads already started and the calling thread do the work.
template <typename Body>
void NaParallelFor(std::size_t n, std::size_t grain, std::size_t maxThreads, Body&& body) {
    grain = std::max<std::size_t>(grain, 1);
    const std::size_t runs = (n + grain - 1) / grain;
    const std::size_t hw = maxThreads != 0 ? maxThreads : NaUsableProcessors();
    const std::size_t threads = std::min<std::size_t>({hw, runs, 64});
    if (threads <= 1) {
        for (std::size_t i = 0; i < n; ++i) body(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        try {
            for (;;) {
                const std::size_t first = next.fetch_add(grain);
                if (first >= n) return;
                const std::size_t last = std::min(n, first + grain);
                for (std::size_t i = first; i < last; ++i) body(i);
            }
        } catch (...) {
            std::lock_guard<std::mutex> guard(failureLock);
            if (!failure) failure = std::current_exception();
            next = n;
        }
    };
    NaRunOnThreads(threads, work);
    if (failure) std::rethrow_exception(failure);
}

// Runs body(first, last) over [begin, end) cut into blocks of `block` items (the last one may be
// shorter), the blocks handed out as NaParallelFor hands out items, on up to maxThreads threads
// (0 means NaUsableProcessors()). For passes whose work per item is too small to hand out one by
// one. A pass that keeps something per block finds the block's number as (first - begin) / block.
template <typename Body>
void NaParallelForBlocks(std::size_t begin, std::size_t end, std::size_t block,
                         std::size_t maxThreads, Body&& body) {
    if (end <= begin) return;
    block = std::max<std::size_t>(block, 1);
    const std::size_t blocks = (end - begin + block - 1) / block;
    NaParallelFor(blocks, 1, maxThreads, [&](std::size_t k) {
        const std::size_t first = begin + k * block;
        body(first, first + std::min(block, end - first));
    });
}

// As above with up to NaUsableProcessors() (at most 16) threads.
template <typename Body>
void NaParallelForBlocks(std::size_t begin, std::size_t end, std::size_t block, Body&& body) {
    NaParallelForBlocks(begin, end, block, std::min<std::size_t>(NaUsableProcessors(), 16),
                        std::forward<Body>(body));
}

// Appends the lists a pass over blocks filled, one per block, to out in block order, with room
// made once; each list's memory is given back as it is taken.
template <typename Out, typename Lists>
void NaAppendBlockLists(Out& out, Lists& lists) {
    std::size_t total = 0;
    for (const auto& list : lists) total += list.size();
    out.reserve(out.size() + total);
    for (auto& list : lists) {
        out.insert(out.end(), list.begin(), list.end());
        std::remove_reference_t<decltype(list)>().swap(list);
    }
}

// Runs side() on a thread of its own while here() runs on the calling thread, and returns once
// both have ended: the side thread is joined however here() ends. The first exception (here()'s,
// else side()'s) is rethrown once both have ended. When the system refuses the thread, side()
// runs first on the calling thread. The two must not depend on each other's progress.
template <typename Side, typename Here>
void NaRunBeside(Side&& side, Here&& here) {
    std::exception_ptr sideFailure;
    std::thread sideThread;
    try {
        sideThread = std::thread([&] {
            NaClearUpperVectorState();
            try {
                side();
            } catch (...) {
                sideFailure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        side();
        here();
        return;
    }
    NaClearUpperVectorState();
    try {
        here();
    } catch (...) {
        sideThread.join();
        throw;
    }
    sideThread.join();
    if (sideFailure) std::rethrow_exception(sideFailure);
}

// As above with up to NaUsableProcessors() (at most 16) threads: a process bound to one
// processor runs the items on the calling thread alone.
template <typename Body>
void NaParallelFor(std::size_t n, std::size_t grain, Body&& body) {
    NaParallelFor(n, grain, std::min<std::size_t>(NaUsableProcessors(), 16),
                  std::forward<Body>(body));
}

// Runs a tree of tasks, starting from `root`, on the calling thread and up to maxThreads - 1
// helper threads (0: NaUsableProcessors(); at most 64 in all): run(task, spawn) does one task and
// hands each task it splits off to spawn(task), to be taken by whichever thread is free next
// (the last handed out first), so that threads that get less of the processors take fewer
// tasks. Returns once every task has run. The order of the tasks is not defined beyond a task
// running after the one that handed it out: each must only touch what it owns. The first
// exception thrown by run is rethrown on the calling thread once every thread has ended (the
// tasks not yet begun are skipped). When the system refuses a helper thread, the threads
// already started and the calling thread do the work.
template <typename Task, typename Run>
void NaParallelTasks(Task root, std::size_t maxThreads, Run&& run) {
    const std::size_t hw = maxThreads != 0 ? maxThreads : NaUsableProcessors();
    const std::size_t threads = std::min<std::size_t>(hw, 64);
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Task> waiting;
    waiting.push_back(std::move(root));
    std::size_t unfinished = 1;  // tasks handed out and not yet ended
    std::exception_ptr failure;
    auto spawn = [&](Task task) {
        {
            std::lock_guard<std::mutex> guard(lock);
            waiting.push_back(std::move(task));
            ++unfinished;
        }
        changed.notify_one();
    };
    auto work = [&] {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return !waiting.empty() || unfinished == 0; });
            if (waiting.empty()) return;
            Task task = std::move(waiting.back());
            waiting.pop_back();
            const bool skip = failure != nullptr;
            guard.unlock();
            if (!skip) {
                try {
                    run(task, spawn);
                } catch (...) {
                    std::lock_guard<std::mutex> failed(lock);
                    if (!failure) failure = std::current_exception();
                }
            }
            guard.lock();
            if (--unfinished == 0) changed.notify_all();
        }
    };
    NaRunOnThreads(threads, work);
    if (failure) std::rethrow_exception(failure);
}
