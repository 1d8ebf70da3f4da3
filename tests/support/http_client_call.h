/*
 * Turns the callback of an HTTP client request into an object a test can poll: start() returns at
 * once, and the outcome fills in when the client calls back. Keep the event loop running until
 * done is true before reading the rest.
 */
#pragma once

#include "zelvan_transfer/engine/http/http_client.h"

#include <exception>
#include <memory>
#include <optional>

namespace http_test {

// The outcome of one HttpClient request, waited for on the event loop.
struct Outcome {
    std::optional<transfer::HttpClientResponse> response;
    std::exception_ptr error;
    bool done = false;

    int status() const { return response ? response->status : -1; }
    template <class Error>
    bool failedWith() const {
        // Rethrowing is the way to learn the type behind an exception_ptr; classes derived from
        // Error match too, and no error gives false.
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const Error &) {
            return true;
        } catch (...) {
        }
        return false;
    }
};

inline std::shared_ptr<Outcome> start(transfer::HttpClient &client, transfer::HttpClientRequest request) {
    // The callback holds its own reference, so a late answer is still written to live memory if
    // the test has dropped the outcome.
    auto outcome = std::make_shared<Outcome>();
    client.send(std::move(request), [outcome](auto response, auto error) {
        outcome->response = std::move(response);
        outcome->error = error;
        outcome->done = true;
    });
    return outcome;
}

inline transfer::HttpClientRequest request(const QByteArray &method, const QByteArray &target,
                                           const QByteArray &body = {}) {
    transfer::HttpClientRequest request;
    request.method = method;
    request.target = target;
    request.body = body;
    return request;
}

} // namespace http_test
