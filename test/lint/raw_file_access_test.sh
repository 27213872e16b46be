#!/bin/sh
# The lint on a one-line source per case: each raw call is caught, each
# wrapper call or look-alike is let through.
lint="$1"
dir="$2"
fails=0

run() {  # expected exit status, then the source line
    rm -rf "$dir" && mkdir -p "$dir"
    printf '%s\n' "$2" > "$dir/case.cpp"
    sh "$lint" "$dir" > /dev/null
    rc=$?
    if [ "$rc" -ne "$1" ]; then
        echo "FAIL: exit $rc, wanted $1: $2"
        fails=1
    fi
}

while IFS= read -r line; do run 1 "$line"; done <<'END'
    system("reboot");
    ::system("reboot");
    int rc = std::system(cmd.c_str());
    FILE* p = popen("ls", "r");
    FILE* p = ::popen(cmd, "r");
    execl("/bin/sh", "sh", "-c", cmd, nullptr);
    execlp("sh", "sh", nullptr);
    execle("/bin/sh", "sh", nullptr, envp);
    execv(argv[0], argv);
    ::execvp(argv[0], argv);
    execvpe(argv[0], argv, envp);
    execve(path, argv, envp);
    fexecve(fd, argv, envp);
    int fd = open(path, O_RDONLY);
    if (::open(p.c_str(), O_WRONLY | O_CREAT, 0600) < 0) return;
    std::ofstream out(path);
    std::ofstream out;
    ofstream log(name, std::ios::app);
    std::remove(path);
    if (std::remove((dir + "/x").c_str()) != 0) return;
    ::remove(p);
    remove(p);
    std::rename(a, b);
    FILE* f = std::fopen(p, "r");
    FILE* f = fopen(p, "r");
    DIR* d = opendir(p);
    unlink(p);
    mkdir(p, 0755);
    doc.load_file(p);
END

while IFS= read -r line; do run 0 "$line"; done <<'END'
    FILE* f = plat_fs::Open(path, "rb");
    plat_fs::Remove(path);
    plat_fs::Rename(a, b);
    int rc = plat_proc::System("reboot");
    plat_proc::Spawn({"ping", "-c", "1", host});
    v.erase(std::remove(v.begin(), v.end(), id), v.end());
    v.erase(std::remove_if(v.begin(), v.end(), pred), v.end());
    page->open(id);
    menu.open();
    executeAction(a);
    bool systemReady = isSystemReady();
    reopen(id);
    std::ofstreams_are_not_used = 1;
    int fd = open(path, O_RDONLY);  // lint: allow
END

[ "$fails" -eq 0 ] && echo "the lint catches every raw call and nothing else"
exit "$fails"
