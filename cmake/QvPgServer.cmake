# qv_pg_server(FIXTURE DIR): a private PostgreSQL server for the tests that
# require FIXTURE, started by tests/ledger/pg_server.sh into DIR (its
# connection file is DIR/connection) and stopped after the last of them.
# A test that restarts or stops its server must have one of its own: the
# others would lose their sessions at any -j.
function(qv_pg_server fixture dir)
  set(script ${PROJECT_SOURCE_DIR}/tests/ledger/pg_server.sh)
  add_test(NAME ${fixture}.start COMMAND ${script} start ${dir})
  add_test(NAME ${fixture}.stop COMMAND ${script} stop ${dir})
  set_tests_properties(${fixture}.start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 120)
  set_tests_properties(${fixture}.stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 120)
endfunction()
