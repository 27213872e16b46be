// The download library: HTTP, HTTPS, FTP and TFTP transfers, the options of
// every transfer and the distinctive-ring table. Paths are phone paths.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
#include <atomic>
#include <string>
extern "C" {
#endif

enum { DL_METHOD_GET = 0, DL_METHOD_POST = 1, DL_METHOD_PUT = 2, DL_METHOD_DELETE = 3 };

// Option ids of dl_set_option; texts are passed as char*, numbers as int*,
// a ring row as dl_ring_cfg_t*.
enum DL_OPTIONS {
    DL_OPTIONS_USER_AGENT = 0,
    DL_OPTIONS_SSL_CA_TRUST_PATH = 1,
    DL_OPTIONS_SSL_CA_SERVER_FILE = 2,
    DL_OPTIONS_SSL_METHOD = 3,
    DL_OPTIONS_SSL_TRUST = 4,
    DL_OPTIONS_MAX_REDIRECT = 5,
    DL_OPTIONS_MAX_FILESIZE = 6,
    DL_OPTIONS_TIMEOUT = 7,
    DL_OPTIONS_USEIPV6 = 8,
    DL_OPTIONS_RING_CFG = 9,
    DL_OPTIONS_SSL_CHECK_CN = 10,
    DL_OPTIONS_SSL_CA_TRUST_USE_PATH = 11,
    DL_OPTIONS_SSL_CA_SERVER_USE_FILE = 12,
};

// Library failures (negative codes of the error record).
enum {
    DL_ERR_FAILED = -1,
    DL_ERR_BAD_ARGUMENT = -2,
    DL_ERR_CONNECT = -3,
    DL_ERR_TIMEOUT = -4,
    DL_ERR_TLS = -5,
    DL_ERR_TOO_LARGE = -6,
    DL_ERR_FILE = -7,
    DL_ERR_MEMORY = -8,
    DL_ERR_AUTH = -11,
    DL_ERR_REDIRECT = -17,
    DL_ERR_FTP_LOGIN = -19,
};

// One request. Texts are zero-terminated; header holds "Name:value\r\n" lines.
typedef struct dl_url_info {
    int method;
    char* url;
    char* user;
    char* password;
    void* reserved;
    char* header;
    char* body;
} dl_url_info_t;

// Outcome: 0 success, negative a library failure, positive an HTTP status.
typedef struct dl_error {
    int code;
    char text[256];
} dl_error_t;

// One row of the distinctive-ring table.
typedef struct dl_ring_cfg {
    unsigned char index;
    unsigned char ring;
    char text[126];
} dl_ring_cfg_t;

typedef void* dl_handle_t;

enum { DL_REDIRECT_SIZE = 512 };

int dl_config_init(void);
int dl_log_init(int target, int flags);
int dl_set_log_module_level(int module, int level);
// 0 when the value is accepted.
int dl_set_option(int id, const void* value);

// Sends the request and receives the answer. 0: a 2xx answer whose body
// dl_http_read hands out. Never follows a redirect: a 3xx answers -17 with its
// Location in redirect (512 bytes).
int dl_http_open(dl_handle_t* handle, dl_url_info_t* info, char* redirect, dl_error_t* err);
// Bytes copied into buf; below 1 at the end of the body.
int dl_http_read(dl_handle_t handle, char* buf, int size, dl_error_t* err);
int dl_http_close(dl_handle_t handle);

// Downloads into path (replaced only after a complete 2xx answer). Follows
// http and https redirects; the final URL goes into redirect. Non-zero on failure.
int dl_http_recv_to_file(dl_url_info_t* info, const char* path, char* redirect, dl_error_t* err);
int dl_ftp_recv_to_file(const char* host, int port, const char* user, const char* password, const char* remote,
                        const char* path, dl_error_t* err);
int dl_tftp_recv_to_file(const char* host, int port, const char* remote, const char* path, dl_error_t* err);

// 1: the alert text names a configured row, its ring is in *index and no path
// is written. 0: the URL (http or https) was fetched into the file written
// into path. -1: nothing usable.
int dl_distinctive_ringtone_download(const char* url, const char* text, int* index, char* path, int size);

#ifdef __cplusplus
}

// The URL with the credentials of its authority replaced by "***", for logs.
std::string dl_url_for_log(const std::string& url);

// As dl_distinctive_ringtone_download, fetching into file (the library's own
// ring file when null or empty). Once *abandon turns true (checked while
// bytes are awaited) the transfer stops, fails and leaves no file.
int dl_ringtone_download_to(const char* url, const char* text, int* index, char* path, int size,
                            const char* file, const std::atomic<bool>* abandon);
#endif
