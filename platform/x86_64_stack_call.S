// platform_stack_call(PlatformContext* saved, void* stack_top, void (*run)(void*), void* arg)
//
// Saves what the caller needs to go on (callee-saved registers, the stack pointer after the
// return, the return address, MXCSR and the x87 control word) into *saved, then calls
// run(arg) on the stack ending at stack_top (16-byte aligned). When run returns, the
// registers are loaded from *saved, which may have been replaced meanwhile by a context
// saved at another moment, and execution resumes there.
//
// PlatformContext (platform/platform.h): rbx 0, rbp 8, r12 16, r13 24, r14 32, r15 40,
// rsp 48, rip 56, mxcsr 64, x87 control word 68.

    .text
    .globl platform_stack_call
    .type platform_stack_call, @function
platform_stack_call:
    .cfi_startproc
    movq (%rsp), %rax
    movq %rax, 56(%rdi)
    leaq 8(%rsp), %rax
    movq %rax, 48(%rdi)
    movq %rbx, 0(%rdi)
    movq %rbp, 8(%rdi)
    movq %r12, 16(%rdi)
    movq %r13, 24(%rdi)
    movq %r14, 32(%rdi)
    movq %r15, 40(%rdi)
    stmxcsr 64(%rdi)
    fnstcw 68(%rdi)

    // The new stack keeps only the context pointer (and a word for alignment); a null
    // frame pointer ends every frame-pointer walk here.
    movq %rsi, %rsp
    .cfi_undefined rip
    pushq %rdi
    pushq $0
    xorl %ebp, %ebp
    movq %rcx, %rdi
    callq *%rdx
    addq $8, %rsp
    popq %rdi

    ldmxcsr 64(%rdi)
    fldcw 68(%rdi)
    movq 0(%rdi), %rbx
    movq 8(%rdi), %rbp
    movq 16(%rdi), %r12
    movq 24(%rdi), %r13
    movq 32(%rdi), %r14
    movq 40(%rdi), %r15
    movq 48(%rdi), %rsp
    jmpq *56(%rdi)
    .cfi_endproc
    .size platform_stack_call, . - platform_stack_call

    .section .note.GNU-stack, "", @progbits
